#include "store/data_folder.h"

#include <QRegularExpression>

#include <stdexcept>

QString checkStoreName(const QString &name)
{
    static const QRegularExpression rule(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,63}$"));
    if (!rule.match(name).hasMatch() || name.contains(QStringLiteral("..")))
        throw std::invalid_argument("Invalid argument (name): \"" + name.toStdString() + "\"");
    return name;
}

DataFolder createDataFolder(const QString &appId)
{
    return DataFolder{checkStoreName(appId), std::nullopt};
}
