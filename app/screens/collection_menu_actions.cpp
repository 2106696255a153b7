#include "screens/collection_menu_actions.h"

using namespace Qt::StringLiterals;

namespace {
CollectionMenuHook &importHook()
{
    static CollectionMenuHook h;
    return h;
}
CollectionMenuHook &exportHook()
{
    static CollectionMenuHook h;
    return h;
}
} // namespace

CollectionMenuAction collectionMenuActionOf(const QString &value)
{
    if (value == u"import"_s)
        return CollectionMenuAction::importFile;
    if (value == u"export"_s)
        return CollectionMenuAction::exportCsv;
    return CollectionMenuAction::none;
}

void setImportCollectionHook(CollectionMenuHook hook)
{
    importHook() = std::move(hook);
}

void setExportCollectionHook(CollectionMenuHook hook)
{
    exportHook() = std::move(hook);
}

const CollectionMenuHook &importCollectionHook()
{
    return importHook();
}

const CollectionMenuHook &exportCollectionHook()
{
    return exportHook();
}
