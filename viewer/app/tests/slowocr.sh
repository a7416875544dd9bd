#!/bin/sh
# The recogniser of the viewer's OCR tests: tesseract, after a pause long enough for the
# test to watch the progress display and to press Cancel while a page is being recognised.
sleep 4
exec tesseract "$@"
