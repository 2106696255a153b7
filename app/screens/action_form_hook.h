#pragma once

#include "model/definitions.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QObject;

// What an action handler asks of a form page.
struct ActionFormRequest {
    QString title;
    std::vector<FieldDefinition> fields;
    QString saveLabel;
    Values initialValues;
};

// Opens a form page and completes with the submitted values, or nothing when cancelled.
using ActionFormHook = std::function<QCoro::Task<std::optional<Values>>(QObject *context, ActionFormRequest request)>;

// The form the application opens for an action: a form page on the page host.
QCoro::Task<std::optional<Values>> actionFormHookEntry(QObject *context, ActionFormRequest request);
