#include "engine_library.h"

#include <windows.h>

namespace {
const TarnwellEngineApi *loadedApi = nullptr;

// Every operation the host calls; a table without one of them is not one it knows.
bool complete(const TarnwellEngineApi &api)
{
    return api.monitor_dpi && api.create_view_controller && api.destroy_view_controller && api.controller_engine &&
           api.controller_view && api.view_native_window && api.force_redraw && api.handle_top_level_message &&
           api.registrar_for_plugin && api.set_next_frame_callback && api.reload_system_fonts &&
           api.resync_output_streams && api.register_secure_storage && api.register_printing &&
           api.register_url_launcher;
}
} // namespace

const TarnwellEngineApi *loadEngineLibrary(const std::wstring &path)
{
    if (loadedApi)
        return loadedApi;
    // The libraries it needs (Qt's) lie beside the program, which the search takes first.
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library)
        return nullptr;
    using ApiFunction = const TarnwellEngineApi *(*)();
    const auto apiFunction =
        reinterpret_cast<ApiFunction>(reinterpret_cast<void *>(GetProcAddress(library, "tarnwell_engine_api")));
    const TarnwellEngineApi *api = apiFunction ? apiFunction() : nullptr;
    if (!api || api->version != TARNWELL_ENGINE_API_VERSION || !complete(*api)) {
        FreeLibrary(library);
        return nullptr;
    }
    loadedApi = api;
    return loadedApi;
}

const TarnwellEngineApi &engineApi()
{
    return *loadedApi;
}
