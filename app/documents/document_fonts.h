#pragma once

// The fonts every printed document uses, read from the asset bundle once per process:
// Public Sans Regular and Bold, and Noto Naskh Arabic Regular and Bold for the characters
// they lack. The Arabic ones are registered under a family name of their own, so that a
// Noto Naskh Arabic installed on the machine never stands in for them.

#include "model/scoped_override.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

struct DocumentFontTheme {
    QString baseFamily;
    QString boldFamily;
    QStringList fallbackFamilies;
};

// The asset keys, in the order they are loaded.
struct DocumentFontAssets {
    QString fallback = QStringLiteral("packages/velmora_records/fonts/NotoNaskhArabic-Regular.ttf");
    QString fallbackBold = QStringLiteral("packages/velmora_records/fonts/NotoNaskhArabic-Bold.ttf");
    QString base = QStringLiteral("packages/velmora_core/fonts/PublicSans-Regular.ttf");
    QString bold = QStringLiteral("packages/velmora_core/fonts/PublicSans-Bold.ttf");
};

// The family the bundled Arabic fonts are registered under, for the documents and the
// interface alike.
inline const QString bundledArabicFamily = QStringLiteral("Tarnwell Naskh");

// Registers the font of one asset with the font database, under the family given, else its
// own; gives its family. Throws when the asset is missing or holds no font.
QString loadFontAsset(const QString &assetKey, const QString &family = {});

// Registers the bundled Naskh, Regular and Bold, under bundledArabicFamily (once per
// process) and gives that family. Throws as loadFontAsset does.
QString loadBundledArabicFonts(const DocumentFontAssets &assets = {});

// Keeps the theme once all the fonts loaded; a failed load is tried again next time.
class DocumentFontCache {
public:
    explicit DocumentFontCache(DocumentFontAssets assets = {}) : m_assets(std::move(assets)) {}
    std::optional<DocumentFontTheme> load();
    int loadAttempts() const { return m_attempts; }

private:
    DocumentFontAssets m_assets;
    std::optional<DocumentFontTheme> m_theme;
    int m_attempts = 0;
};

// The process's cache, filled by the first rendering that loads the fonts.
DocumentFontCache &documentFontCache();
// Makes another cache the process's while the scope lives (tests).
class DocumentFontCacheScope : ScopedOverride<DocumentFontCache *> {
public:
    explicit DocumentFontCacheScope(DocumentFontCache *cache);
};

// The document fonts; none when any of them failed to load.
QCoro::Task<std::optional<DocumentFontTheme>> loadDocumentFonts();
