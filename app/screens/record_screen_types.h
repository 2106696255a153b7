#pragma once

class AppController;

// Registers the record screens' QML types and installs the QML page host, which QML reaches
// as the singleton RecordPages of module Tarnwell.Screens.
void registerRecordScreenTypes(AppController *controller);
