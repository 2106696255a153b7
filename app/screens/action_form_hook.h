#pragma once

#include "model/definitions.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QObject;

// Opens a form page and completes with the submitted values, or nothing when cancelled.
using ActionFormHook = std::function<QCoro::Task<std::optional<Values>>(QObject *context, ActionFormRequest request)>;

// The form the application opens for an action: a form page on the page host.
QCoro::Task<std::optional<Values>> actionFormHookEntry(QObject *context, ActionFormRequest request);
