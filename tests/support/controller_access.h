#pragma once

// Puts a controller's state in the shape a test needs without going through a load or a
// sync run.

#include "engine/app_controller.h"

struct AppControllerTestAccess {
    static void setLoaded(AppController &c, bool loaded) { c.m_loaded = loaded; }
    static void setSyncing(AppController &c, bool syncing) { c.m_syncing = syncing; }
    static void setApplyingRemote(AppController &c, bool applying) { c.m_applyingRemote = applying; }
    static void setDefinition(AppController &c, const AppDefinition *definition) { c.m_definition = definition; }
    // The store's contents become those of `store`, as a load or a restore puts them.
    static void setStore(AppController &c, std::unique_ptr<RecordStore> store)
    {
        c.m_store.replaceContents(std::move(*store));
    }
    // Takes the store's contents out, leaving it empty.
    static std::unique_ptr<RecordStore> takeStore(AppController &c)
    {
        auto taken = std::make_unique<RecordStore>();
        taken->replaceContents(std::move(c.m_store));
        return taken;
    }
    static QList<UnreadableDocument> &unreadableDocuments(AppController &c) { return c.m_unreadableDocuments; }
};
