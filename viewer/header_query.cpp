/*
 * Fills the viewer's one shared control block and has the library read a single file's header
 * through it, so each query overwrites the last one's answers.
 */
#include "header_query.h"

#include "library_names.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {

void prepare_header_query(const char* path) {
    jpeg_control& query = viewer.query_block;
    query.src_type = SourceFile;
    query.src = const_cast<char*>(path);
    query.in_buf = nullptr;
    query.strip_buf = nullptr;
    query.in_buf_size = 0;
    query.strip_buf_size = 0;
    query.info = nullptr;
    query.status = JPEG_OK;
    query.pixel_format = 0;
}

bool query_header(HWND owner, const char* path) {
    prepare_header_query(path);
    jpeg_control& query = viewer.query_block;
    {
        // A longer path is given relative to its directory while the query runs.
        library_names names(path);
        if (!names.ready()) {
            // Replaces the JPEG_OK set during preparation, which would otherwise read as success.
            query.status = JPEG_BAD_SOURCE;
            if (owner) report_unusable_name(owner, names);
            return false;
        }
        query.src = const_cast<char*>(names.name(0));
        jpeg_dll_query(&query);
    }
    // names is destroyed by now, so src must not keep the pointer it supplied.
    query.src = const_cast<char*>(path);
    return true;
}

}  // namespace qzk
