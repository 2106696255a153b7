#pragma once

#include "exchange/file_dialogs.h"

// The system's open and save dialogs through Qt Widgets.
class QtFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseFileToOpen(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString suggestedName) override;
};
