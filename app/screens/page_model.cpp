/*
 * Completes closed() once: markClosed may run from the host, from closeWith or from the
 * destructor, and m_shown turns every later call into a no-op.
 */
#include "screens/page_model.h"

#include "screens/page_host.h"

PageModel::PageModel(AppController *controller, PageHost *host, QObject *parent)
    : QObject(parent), m_controller(controller), m_host(host)
{
}

PageModel::~PageModel()
{
    markClosed();
}

void PageModel::markClosed()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_closed.complete(m_result);
}

void PageModel::closeWith(bool result)
{
    if (!m_shown)
        return;
    m_result = result;
    if (m_host)
        m_host->popPage(this);
    markClosed(); // in case the host did not
}
