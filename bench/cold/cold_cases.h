#pragma once

// The cases of tarnwell_coldbench. Each runs once in a fresh process on a data folder
// (a root holding tarnwell/) and returns its figures; bench/cold.py runs them again and
// again and takes the medians.

#include <QJsonObject>
#include <QString>

// Writes the folder of that percentage of the full shape under root.
QJsonObject generateCase(const QString &root, int percent);
// loadStore of every document, with the memory it keeps.
QJsonObject loadCase(const QString &root);
// Loads the folder and writes every document again; tells whether any byte changed.
QJsonObject roundTripCase(const QString &root);
// One edited car saved into the full cars document after a load; withList keeps the cars
// list open meanwhile, as the program does behind a record page.
QJsonObject saveCase(const QString &root, bool withList);
// The cars list opened after a load and searched; afterChange first saves one car with the
// list open, so the first keystroke comes after a change. The user's pause before typing
// lets the event loop run, unless atOnce.
QJsonObject searchCase(const QString &root, bool afterChange, bool atOnce);
