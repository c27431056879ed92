# The fuzz targets, one source file each in fuzz/ and one corpus folder each in
# fuzz/corpus/: built as libFuzzer programs by fuzz/ and as corpus replays by tests/fuzz/.
set(TESSAROL_FUZZ_TARGETS
  fuzz_art_decoder        # ART.MUL record, both programs, picture box and frame
  fuzz_verdata            # VERDATA.MUL index and patched pictures
  fuzz_config_lines       # fileloc.cfg lines
  fuzz_tile_scan          # TILEDATA.MUL scan, record reads and the in-place write
  fuzz_encode_roundtrip   # encoder, then every decoder
  fuzz_verdata_rebuild    # the rebuild's output against its input
)
