/* The engine as the host programs see it: a small C interface that the application
 * library implements (its Qt engine) and that a stand-in implements for the Windows
 * host's tests. The host asks for the whole table with tarnwell_engine_api(). */
#ifndef TARNWELL_ENGINE_H
#define TARNWELL_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARNWELL_ENGINE_API_VERSION 1

/* Where the application's files are and what the program was started with. The engine
 * copies every text it keeps; the host owns these. */
typedef struct TarnwellProject {
    const char *assets_path;       /* UTF-8 */
    const char *icu_data_path;     /* UTF-8 */
    const char *app_library_path;  /* UTF-8 */
    const char *const *arguments;  /* UTF-8, without the program path */
    int argument_count;
} TarnwellProject;

typedef struct TarnwellViewController TarnwellViewController;
typedef struct TarnwellEngine TarnwellEngine;
typedef struct TarnwellView TarnwellView;
typedef struct TarnwellRegistrar TarnwellRegistrar;

typedef void (*TarnwellFrameCallback)(void *user_data);
typedef void (*TarnwellPluginRegistration)(TarnwellRegistrar *registrar);

/* The names under which the host registers the three platform plug-ins, in this order. */
#define TARNWELL_PLUGIN_SECURE_STORAGE "tarnwell.secure_storage"
#define TARNWELL_PLUGIN_PRINTING "tarnwell.printing"
#define TARNWELL_PLUGIN_URL_LAUNCHER "tarnwell.url_launcher"

typedef struct TarnwellEngineApi {
    int version; /* TARNWELL_ENGINE_API_VERSION */

    /* The DPI of a monitor (an HMONITOR on Windows; ignored elsewhere). */
    unsigned (*monitor_dpi)(void *monitor);

    /* Creates and starts the engine, which runs the application library, with a view of
     * the given size in physical pixels. Null when the engine cannot be made. */
    TarnwellViewController *(*create_view_controller)(int width, int height, const TarnwellProject *project);
    /* Shuts the engine down and frees the view. */
    void (*destroy_view_controller)(TarnwellViewController *controller);
    TarnwellEngine *(*controller_engine)(TarnwellViewController *controller);
    TarnwellView *(*controller_view)(TarnwellViewController *controller);
    /* The view's window: its HWND on Windows; on other systems the QWindow that the Qt
     * host shows as its own window. */
    void *(*view_native_window)(TarnwellView *view);
    void (*force_redraw)(TarnwellViewController *controller);
    /* Offers a message of the host's top-level window; nonzero when the engine handled it,
     * with its result in *result. */
    int (*handle_top_level_message)(TarnwellViewController *controller, void *window, unsigned message,
                                    uintptr_t first, intptr_t second, intptr_t *result);

    TarnwellRegistrar *(*registrar_for_plugin)(TarnwellEngine *engine, const char *name);
    /* Calls back once, on the host's thread, after the engine has its next frame. */
    void (*set_next_frame_callback)(TarnwellEngine *engine, TarnwellFrameCallback callback, void *user_data);
    void (*reload_system_fonts)(TarnwellEngine *engine);
    /* Makes the engine's own output streams follow reopened standard streams. */
    void (*resync_output_streams)(void);

    /* The platform plug-ins' registration functions, one per plug-in name above. */
    TarnwellPluginRegistration register_secure_storage;
    TarnwellPluginRegistration register_printing;
    TarnwellPluginRegistration register_url_launcher;
} TarnwellEngineApi;

/* The one symbol a host needs: exported by the application library. */
const TarnwellEngineApi *tarnwell_engine_api(void);

#ifdef __cplusplus
}
#endif

#endif
