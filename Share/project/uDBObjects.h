#pragma once
#include "Share/project/uDBObjectsXMJJ.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsFee.h"
#include "Share/project/uDBObjectsOther.h"
