#include "screens/background_run.h"
