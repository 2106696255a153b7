#pragma once

#include "screens/page_result.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

class AppController;
class PageHost;

// A record screen as pushed onto the page host: knows the QML type of its page, whether it is still
// shown, and completes its result once it has closed.
class PageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the record screens")
    Q_PROPERTY(QString pageType READ pageType CONSTANT)
    Q_PROPERTY(bool fullScreenDialog READ isFullScreenDialog CONSTANT)

public:
    PageModel(AppController *controller, PageHost *host, QObject *parent = nullptr);
    ~PageModel() override;

    AppController *controller() const { return m_controller; }
    PageHost *host() const { return m_host; }
    // The QML type (of module Tarnwell) that shows this page.
    virtual QString pageType() const = 0;
    virtual bool isFullScreenDialog() const { return false; }

    bool isShown() const { return m_shown; }
    // The host calls this when the page has left the stack by any way (close button, back).
    Q_INVOKABLE void markClosed();
    // Completes with the close result (false unless the page closed itself with true).
    const PageResult<bool> &closed() const { return m_closed; }

protected:
    // Leaves the page with a result; only the first close counts.
    void closeWith(bool result);

private:
    AppController *m_controller;
    PageHost *m_host;
    bool m_shown = true;
    bool m_result = false;
    PageResult<bool> m_closed;
};
