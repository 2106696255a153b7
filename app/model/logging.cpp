/*
 * Defines the categories that logging.h declares, one per subsystem; all names share one prefix,
 * so a rule with a wildcard after it reaches every subsystem at once.
 */
#include "model/logging.h"

Q_LOGGING_CATEGORY(lcModel, "tarnwell.model")
Q_LOGGING_CATEGORY(lcText, "tarnwell.text")
Q_LOGGING_CATEGORY(lcStore, "tarnwell.store")
Q_LOGGING_CATEGORY(lcSync, "tarnwell.sync")
Q_LOGGING_CATEGORY(lcEngine, "tarnwell.engine")
Q_LOGGING_CATEGORY(lcDealership, "tarnwell.dealership")
Q_LOGGING_CATEGORY(lcScreens, "tarnwell.screens")
Q_LOGGING_CATEGORY(lcShell, "tarnwell.shell")
Q_LOGGING_CATEGORY(lcUi, "tarnwell.ui")
Q_LOGGING_CATEGORY(lcPlatform, "tarnwell.platform")
