#include "settings/settings_io.hpp"
