#include "settings/settings_schema.hpp"
