#pragma once

#include "screens/page_host.h"
#include "screens/page_model.h"
#include "screens/page_result.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The page host for QML: a RecordPageStack (or the home screen's own stack) follows its
// signals and reports pages that the user leaves by the stack's own back action.
class QuickPageHost : public QObject, public PageHost {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordPages)
    QML_SINGLETON

public:
    // The engine's own, as given to it (ui/qml_engine_objects.h).
    static QuickPageHost *create(QQmlEngine *engine, QJSEngine *);
    explicit QuickPageHost(AppController *controller, QObject *parent = nullptr);
    // Leaves no dangling installed host behind.
    ~QuickPageHost() override;

    AppController *controller() const override { return m_controller; }
    void pushPage(PageModel *page) override;
    void popPage(PageModel *page) override;
    void showSnackbar(const QString &text, int milliseconds) override;
    QCoro::Task<bool> confirm(QString title, QString text, QString cancelLabel, QString confirmLabel) override;

    // The stack removed the page by itself (back key, swipe).
    Q_INVOKABLE void pageRemoved(PageModel *page);
    // A page's QML item is going away: its model may now be freed.
    Q_INVOKABLE void releasePage(PageModel *page);
    // The answer of a question asked through confirmRequested.
    Q_INVOKABLE void answer(int requestId, bool yes);

Q_SIGNALS:
    void pagePushed(PageModel *page);
    void pagePopped(PageModel *page);
    void snackbarRequested(const QString &text, int milliseconds);
    void confirmRequested(int requestId, const QString &title, const QString &text, const QString &cancelLabel,
                          const QString &confirmLabel);

private:
    AppController *m_controller;
    QList<QPointer<PageModel>> m_pages;
    QHash<int, PageResult<bool>> m_questions;
    int m_nextQuestion = 1;
};
