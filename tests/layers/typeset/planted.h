// Planted: typesetting may not reach up into the settings.
#include "settings/pcsettings.h"
