#pragma once

// Makes the screens' view models known to QML (module "Tarnwell" 1.0).
void registerScreenTypes();
