#pragma once

#include <QString>

#include <optional>

// Where the stored documents lie: the per-user application-support folder joined by the
// app id.
struct DataFolder {
    QString folderName;
    std::optional<QString> cachedDirectory;
};

// The name unchanged when it matches the store-name rule; throws std::invalid_argument
// naming "name" and the value otherwise.
QString checkStoreName(const QString &name);
DataFolder createDataFolder(const QString &appId);
