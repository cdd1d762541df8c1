# The fuzz targets' seed corpora (folders of the seeds that make_seeds.sh writes) and
# dictionaries (fuzz/<name>.dict); sourced by scripts/fuzz.sh and scripts/fuzz-long.sh.
# shellcheck disable=SC2034
declare -A corpus=(
  [jpeg_header_fuzzer]=header [identify_fuzzer]=identify [profile_fuzzer]=ini
  [memdib_fuzzer]=jpeg [source_function_fuzzer]=source_function [compact_fuzzer]=compact
  [file_query_bmp_fuzzer]=bmp [file_query_tga_fuzzer]=tga [file_query_tif_fuzzer]=tif
  [file_query_hdr_fuzzer]=hdr [file_query_jpg_fuzzer]=jpg [extended_decode_fuzzer]=extended
)
declare -A dict=(
  [jpeg_header_fuzzer]=jpeg [identify_fuzzer]=image [profile_fuzzer]=profile
  [memdib_fuzzer]=jpeg [source_function_fuzzer]=jpeg [compact_fuzzer]=jpeg
  [file_query_bmp_fuzzer]=image [file_query_tga_fuzzer]=image [file_query_tif_fuzzer]=image
  [file_query_hdr_fuzzer]=image [file_query_jpg_fuzzer]=jpeg [extended_decode_fuzzer]=jpeg
)
