#include "engine/shredding.h"
