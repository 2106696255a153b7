/*
 * Bridges page models and a QML page stack: pushes and pops become signals, and the stack reports
 * back through pageRemoved, releasePage and answer. Pushed pages are parented to the host and
 * tracked in m_pages; leaving that list marks a page closed, and releasePage frees it later.
 * Confirmation questions are numbered, emitted and held in m_questions until answer completes
 * them.
 */
#include "screens/quick_page_host.h"

#include "screens/page_model.h"
#include "ui/qml_engine_objects.h"

QuickPageHost::QuickPageHost(AppController *controller, QObject *parent) : QObject(parent), m_controller(controller) {}

void QuickPageHost::pushPage(PageModel *page)
{
    // With this parent releasePage accepts the page, and the host frees it if QML never releases
    // it.
    page->setParent(this);
    m_pages.append(page);
    Q_EMIT pagePushed(page);
}

QuickPageHost::~QuickPageHost() = default;

void QuickPageHost::popPage(PageModel *page)
{
    if (!m_pages.removeOne(page))
        return;
    Q_EMIT pagePopped(page);
    page->markClosed();
    // Freed by releasePage once its QML item is gone (or with the host).
}

void QuickPageHost::pageRemoved(PageModel *page)
{
    if (!page || !m_pages.removeOne(page))
        return;
    page->markClosed();
}

void QuickPageHost::releasePage(PageModel *page)
{
    if (!page || page->parent() != this)
        return;
    if (m_pages.removeOne(page))
        page->markClosed(); // the item went without a pop (its stack went away)
    page->deleteLater();
}

void QuickPageHost::showSnackbar(const QString &text, int milliseconds)
{
    Q_EMIT snackbarRequested(text, milliseconds);
}

QCoro::Task<bool> QuickPageHost::confirm(QString title, QString text, QString cancelLabel, QString confirmLabel)
{
    // The id ties the QML answer to this question; the stored copy shares its state with the
    // awaited one.
    const int id = m_nextQuestion++;
    PageResult<bool> result;
    m_questions.insert(id, result);
    Q_EMIT confirmRequested(id, title, text, cancelLabel, confirmLabel);
    co_return co_await result;
}

void QuickPageHost::answer(int requestId, bool yes)
{
    auto it = m_questions.find(requestId);
    if (it == m_questions.end())
        return;
    PageResult<bool> result = *it;
    m_questions.erase(it);
    result.complete(yes);
}

QuickPageHost *QuickPageHost::create(QQmlEngine *engine, QJSEngine *)
{
    return providedQmlObject<QuickPageHost>(engine);
}
