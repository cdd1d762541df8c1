// The fixture toolkit in one include: pictures, tables, the baseline encoder, the stream
// builder, JPEG DIBs, compact JPEG files and the djpeg/cjpeg oracles.
#pragma once

#include "compact_file.h"
#include "encoder.h"
#include "image.h"
#include "jpeg_dib.h"
#include "oracle.h"
#include "source_array.h"
#include "stream.h"
#include "tables.h"
