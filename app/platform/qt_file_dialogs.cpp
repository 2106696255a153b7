#include "platform/qt_file_dialogs.h"

#include "text/translate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// The documents folder where there is one: a dialog given a folder that does not exist
// starts elsewhere with the folder's name typed in as the file's.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
} // namespace

QCoro::Task<std::optional<QString>> QtFileDialogs::chooseFileToOpen(QStringList extensions)
{
    QString filter;
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns.append(u"*."_s + extension);
        filter = translate(u"Files"_s) + u" ("_s + patterns.join(u' ') + u')';
    }
    const QString path = QFileDialog::getOpenFileName(nullptr, translate(u"Open"_s), startFolder(), filter);
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::chooseFileToSave(QString suggestedName)
{
    const QString path =
        QFileDialog::getSaveFileName(nullptr, translate(u"Save"_s), QDir(startFolder()).filePath(suggestedName));
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
