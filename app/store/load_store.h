#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

struct AppDefinition;
struct DataFolder;
class RecordStore;

// A stored document that was there but could not be read whole: its part of the store
// starts empty (or without what was lost), and its bytes are kept aside before the file
// is first replaced (see DataFolder::keepBeforeReplacing).
struct UnreadableDocument {
    QString storeName;
    QString path;   // where it was read from
    QString reason; // for the log
};

// A store read from the data folder, and the documents that could not be read whole.
struct LoadedStore {
    std::unique_ptr<RecordStore> store;
    QList<UnreadableDocument> unreadable;
};

// Builds a fresh store from the data folder's documents (on workers). A document that is
// there but cannot be read whole never stops the start: it is listed in `unreadable` and
// kept aside.
QCoro::Task<LoadedStore> readStore(DataFolder &folder, const AppDefinition &definition);

// The notice the home screen shows for the documents that could not be read, in the
// interface language; empty when every document was read.
QString unreadableDocumentsNotice(const QList<UnreadableDocument> &documents, const DataFolder &folder);
