#pragma once

// The version text the download server publishes, and how it compares with this build's.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// This build's version without the build number ("1.0.3").
QString builtInVersion();

// A base-10 integer with an optional sign; 0 when the text is not one or does not fit in
// 64 bits.
qint64 parseVersionPart(QStringView text);
// Compares the first three dot-separated parts as numbers; a build number after "+" takes
// no part.
bool isNewerVersion(QStringView published);
// Digits with up to two dots between them and an optional "+" build number, and short:
// any other text a server sends is never shown.
bool looksLikeVersion(QStringView text);

// The trimmed version a reply body holds when it is strict UTF-8, looks like a version and
// is newer than this build's; nothing otherwise.
std::optional<QString> newerPublishedVersion(const QByteArray &body);
