#include "engine/container.h"
