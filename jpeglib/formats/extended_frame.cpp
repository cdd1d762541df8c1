/*
 * Sorts frame headers into those that can be decoded and those to be refused, from the SOFn marker
 * down to the sampling factors. The refusal checks share one convention: 0 means go on, anything
 * else is the status fail returned for a message that names the file. The sampling code worked out
 * from the factors is what the baseline test takes to tell whether the simpler decoder will do.
 * Huffman definitions are filed separately, by class and destination, in tables the caller owns.
 */
#include "formats/extended_frame.h"

#include <cstring>

#include "state/messages.h"
#include "zivojpeg.h"

namespace zj {

bool is_frame_marker(uint16_t marker) {
    return marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 &&
           marker != 0xFFCC;
}

// Expects a marker that is_frame_marker accepts: any other value, such as 0xFFC4, would reach the
// default case and be reported as arithmetic coding.
int16_t refuse_frame_process(uint16_t marker, const char* name) {
    switch (marker) {
        case 0xFFC0:
        case 0xFFC1:
        case 0xFFC2:
            return 0;
        case 0xFFC3:
            return fail(message::lossless, name);
        case 0xFFC5:
        case 0xFFC6:
        case 0xFFC7:
            return fail(message::hierarchical, name);
        default:  // SOF9 .. SOF11, SOF13 .. SOF15
            return fail(message::arithmetic_coded, name);
    }
}

int16_t refuse_frame_samples(int precision, int components, const char* name) {
    // Tested ahead of the general precision check so that 12-bit files get their own message
    // instead of the invalid-header one.
    if (precision == 12) return fail(message::twelve_bit, name);
    if (precision != 8) return fail(message::header_invalid, name);
    if (components == 4) return fail(message::four_components, name);
    return 0;
}

int16_t classify_sampling(const frame_header& frame, const char* name, int16_t* code) {
    // Any count but 3 is handled as a single component, so only components[0] is read.
    int count = frame.component_count == 3 ? 3 : 1;
    int h_max = 0, v_max = 0;
    for (int c = 0; c < count; ++c) {
        const frame_component& k = frame.components[c];
        // Refusing 0 here also keeps the remainders below from dividing by zero.
        if (k.horizontal_sampling < 1 || k.horizontal_sampling > 4 || k.vertical_sampling < 1 ||
            k.vertical_sampling > 4)
            return fail(message::header_invalid, name);
        if (k.horizontal_sampling > h_max) h_max = k.horizontal_sampling;
        if (k.vertical_sampling > v_max) v_max = k.vertical_sampling;
    }
    // Replicating upsampling repeats each sample a whole number of times.
    for (int c = 0; c < count; ++c)
        if (h_max % frame.components[c].horizontal_sampling ||
            v_max % frame.components[c].vertical_sampling)
            return fail(message::subsampling, name);
    *code = SAMPLING_ANY;
    const frame_component* k = frame.components;
    bool chroma_full = count == 3 && k[1].horizontal_sampling == 1 && k[1].vertical_sampling == 1 &&
                       k[2].horizontal_sampling == 1 && k[2].vertical_sampling == 1;
    if (!chroma_full) return 0;
    // Both luminance factors are packed into one byte: 2 across and 1 down gives 0x21. A pair
    // without a code, such as 0x12, leaves SAMPLING_ANY in place.
    switch (k[0].horizontal_sampling << 4 | k[0].vertical_sampling) {
        case 0x11:
            *code = SAMPLING_HR;
            break;
        case 0x21:
            *code = SAMPLING_MR;
            break;
        case 0x41:
            *code = SAMPLING_LR1;
            break;
        case 0x22:
            *code = SAMPLING_LR2;
            break;
        default:
            break;
    }
    return 0;
}

bool baseline_decodes(const jpeg_header& header, uint32_t sampling) {
    const frame_header& frame = header.frame;
    const scan_header& scan = header.scan;
    int count = frame.component_count == 3 ? 3 : 1;
    if (frame.process != 0xC0 || sampling == SAMPLING_ANY || scan.component_count != count)
        return false;
    // A scan header cut short is the baseline decoder's as before (it ends at the data's end).
    if (!scan.whole) return true;
    return scan.spectral_start == 0 && scan.spectral_end == 63 && scan.approximation == 0;
}

// The high four bits of the first byte select the class and the low two the slot, so 0x11 goes to
// ac[1]; a later definition for the same slot replaces the earlier one. The caller vouches that 17
// + count bytes are readable and that 16 + count fit bits_and_values.
void keep_in_force(destination_tables& tables, const uint8_t* definition, int count) {
    int id = definition[0] & 3;
    bool dc = (definition[0] >> 4) == 0;
    huffman_table_definition& t = dc ? tables.dc[id] : tables.ac[id];
    t.class_and_id = definition[0];
    t.count = uint16_t(count);
    std::memcpy(t.bits_and_values, definition + 1, size_t(16 + count));
    (dc ? tables.dc_defined : tables.ac_defined)[id] = true;
}

}  // namespace zj
