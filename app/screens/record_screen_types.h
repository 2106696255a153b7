#pragma once

class QuickPageHost;

// Registers the record screens' QML types and the page host, which QML reaches as the
// singleton RecordPages of module Tarnwell.Screens.
void registerRecordScreenTypes(QuickPageHost *host);
