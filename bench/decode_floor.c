/* The least a maker of a depth map's picture must do: libpng decoding the map, a row at a
 * time into one row's buffer, as it is stored; nothing made, nothing written.
 *   decode_floor MAP.png */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 1;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (png == NULL || info == NULL || setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, file);
  png_read_info(png, info);
  png_bytep row = malloc(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, NULL);
  png_read_end(png, NULL);
  printf("%u\n", (unsigned)row[0]);
  return 0;
}
