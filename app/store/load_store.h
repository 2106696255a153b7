#pragma once

#include <QCoroTask>
#include <QString>

class AppController;

// A stored document that was there but could not be read whole: its part of the store
// starts empty (or without what was lost), and its bytes are kept aside before the file
// is first replaced (see DataFolder::keepBeforeReplacing).
struct UnreadableDocument {
    QString storeName;
    QString path;   // where it was read from
    QString reason; // for the log
};

// Builds a fresh store from the data folder's documents, swaps it in, sets up the
// language and announces the loaded state. A document that is there but cannot be read
// whole never stops the start: it is listed in the controller's unreadableDocuments and
// kept aside.
QCoro::Task<> loadStore(AppController *controller);

// The notice the home screen shows for the documents that could not be read, in the
// interface language; empty when every document was read.
QString unreadableDocumentsNotice(const AppController &controller);
