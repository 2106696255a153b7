/*
 * Registers the record screens' page, editor and card types with QML as types that QML can use but
 * not create, all with one reason text. It also exposes the given page host as the singleton
 * RecordPages.
 */
#include "screens/record_screen_types.h"

#include "screens/field_editor.h"
#include "screens/quick_page_host.h"
#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "screens/table_card_model.h"

#include <QQmlEngine>

void registerRecordScreenTypes(QuickPageHost *host)
{
    const char *module = "Tarnwell.Screens";
    const QString reason = QStringLiteral("Made by the record screens");
    qmlRegisterUncreatableType<PageModel>(module, 1, 0, "PageModel", reason);
    qmlRegisterUncreatableType<RecordFormModel>(module, 1, 0, "RecordFormModel", reason);
    qmlRegisterUncreatableType<FieldEditor>(module, 1, 0, "FieldEditor", reason);
    qmlRegisterUncreatableType<RecordDetailModel>(module, 1, 0, "RecordDetailModel", reason);
    qmlRegisterUncreatableType<TableCardModel>(module, 1, 0, "TableCardModel", reason);
    // The host object itself is registered and stays owned by the caller, so it must outlive the
    // engine's use of it.
    qmlRegisterSingletonInstance(module, 1, 0, "RecordPages", host);
}
