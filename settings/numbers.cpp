#include "settings/numbers.hpp"
