#include "engine/armour.h"
