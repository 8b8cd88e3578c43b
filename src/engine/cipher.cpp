#include "engine/cipher.h"
