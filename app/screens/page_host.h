#pragma once

#include <QCoroTask>
#include <QString>

class AppController;
class PageModel;

// The navigator that shows the record screens: the home screen implements it over its page
// stack, tests with a fake. Pages are C++ models; the host shows each with its QML page.
class PageHost {
public:
    virtual ~PageHost() = default;

    virtual AppController *controller() const = 0;
    // Shows the page on top (forms as full-screen dialogs). The host owns the model from now
    // on and deletes it once the page has left the stack.
    virtual void pushPage(PageModel *page) = 0;
    // Removes exactly this page (wherever it is in the stack) and calls its markClosed().
    virtual void popPage(PageModel *page) = 0;
    virtual void showSnackbar(const QString &text, int milliseconds) = 0;
    // A modal question with a text button for no and a filled button for yes; dismissing
    // it in any other way answers no.
    virtual QCoro::Task<bool> confirm(QString title, QString text, QString cancelLabel, QString confirmLabel) = 0;
};

// The application's one page host, from the screen services (tests install a fake).
PageHost *pageHost();
