/*
 * Registers bundled font files with Qt's font database and builds the families a document is drawn
 * with. loadFontAsset reads a resource, can rename its family, registers it, and remembers the
 * resulting family per asset key for the life of the process. DocumentFontCache::load calls it for
 * the Arabic fallbacks, then base, then bold, and keeps the theme only when all of them succeed.
 * documentFontCache reaches the cache through a pointer slot that DocumentFontCacheScope can point
 * elsewhere.
 */
#include "documents/document_fonts.h"

#include "documents/font_family_name.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <stdexcept>

QString loadFontAsset(const QString &assetKey, const QString &family)
{
    // Each asset is registered once: a second registration of the same font makes a second
    // font of that family, and a PDF then embeds both.
    static QHash<QString, QString> registered;
    // The table is keyed by asset key alone, so a later call with another family returns the
    // family from the first registration.
    if (const auto it = registered.constFind(assetKey); it != registered.cend())
        return *it;
    QFile file(u':' + assetKey);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Font asset missing: " + assetKey.toStdString());
    QByteArray bytes = file.readAll();
    if (!family.isEmpty()) {
        std::optional<QByteArray> renamed = withFamilyName(bytes, family);
        if (!renamed)
            throw std::runtime_error("Not a font: " + assetKey.toStdString());
        bytes = std::move(*renamed);
    }
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty())
        throw std::runtime_error("Not a font: " + assetKey.toStdString());
    // Only successful registrations are recorded, so a failed asset is read again on the next
    // call.
    registered.insert(assetKey, families.first());
    return families.first();
}

QString loadBundledArabicFonts(const DocumentFontAssets &assets)
{
    // Both weights are renamed to the same family, so the bold's returned name is not needed.
    loadFontAsset(assets.fallbackBold, bundledArabicFamily);
    return loadFontAsset(assets.fallback, bundledArabicFamily);
}

std::optional<DocumentFontTheme> DocumentFontCache::load()
{
    if (m_theme)
        return m_theme;
    // Counts only loads that actually run, because a cached theme returns above.
    ++m_attempts;
    try {
        DocumentFontTheme theme;
        theme.fallbackFamilies = {loadBundledArabicFonts(m_assets)};
        theme.baseFamily = loadFontAsset(m_assets.base);
        theme.boldFamily = loadFontAsset(m_assets.bold);
        m_theme = std::move(theme);
    } catch (const std::exception &) {
        // The document is rendered with the standard fonts; the caller tells the user.
        m_theme.reset();
    }
    return m_theme;
}

namespace {
DocumentFontCache *&cacheSlot()
{
    static DocumentFontCache cache;
    static DocumentFontCache *slot = &cache;
    return slot;
}
} // namespace

DocumentFontCache &documentFontCache()
{
    return *cacheSlot();
}

DocumentFontCacheScope::DocumentFontCacheScope(DocumentFontCache *cache) : ScopedOverride(cacheSlot(), cache) {}

QCoro::Task<std::optional<DocumentFontTheme>> loadDocumentFonts()
{
    co_return documentFontCache().load();
}
