#pragma once

// Puts a controller's state in the shape a test needs without going through a load or a
// sync run.

#include "engine/app_controller.h"

struct AppControllerTestAccess {
    static void setLoaded(AppController &c, bool loaded) { c.m_loaded = loaded; }
    static void setSyncing(AppController &c, bool syncing) { c.m_syncing = syncing; }
    static void setApplyingRemote(AppController &c, bool applying) { c.m_applyingRemote = applying; }
    static QList<UnreadableDocument> &unreadableDocuments(AppController &c) { return c.m_unreadableDocuments; }
};
