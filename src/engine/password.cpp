#include "engine/password.h"
