#pragma once

// The dealership's printed documents: what each says, built from one record and the store
// at the moment of the call. Every text is English and printed as given.

#include "model/printable_document.h"
#include "model/record.h"
#include "model/record_store.h"
#include "text/value_formatter.h"

// The settings' currency ("Rs" when unset) and always whole amounts, whatever the screens use.
ValueFormatter documentFormatter(const RecordStore &store);

// Car, registration, chassis, engine, colour and mileage; empty values without a car.
QList<DocumentRow> carIdentityRows(const Record *car, const ValueFormatter &formatter);

PrintableDocument buildSaleInvoice(const Record &deal, const RecordStore &store);
PrintableDocument buildDeliveryLetter(const Record &deal, const RecordStore &store);
PrintableDocument buildPaymentReceipt(const Record &payment, const RecordStore &store);
PrintableDocument buildCarSpecSheet(const Record &car, const RecordStore &store);
