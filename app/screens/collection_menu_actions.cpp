/*
 * Maps a More-menu value to its action; only the exact, case-sensitive "import" and "export"
 * match, else none.
 */
#include "screens/collection_menu_actions.h"

using namespace Qt::StringLiterals;

CollectionMenuAction collectionMenuActionOf(const QString &value)
{
    if (value == u"import"_s)
        return CollectionMenuAction::importFile;
    if (value == u"export"_s)
        return CollectionMenuAction::exportCsv;
    return CollectionMenuAction::none;
}
