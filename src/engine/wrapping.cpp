#include "engine/wrapping.h"
