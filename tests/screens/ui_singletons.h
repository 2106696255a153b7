#pragma once

#include "ui/ui_setup.h"

// The UI singletons (Theme, Tr, Snackbar) that every screen's QML uses, made once per
// process, light and without animation.
const UiServices &uiSingletons();
