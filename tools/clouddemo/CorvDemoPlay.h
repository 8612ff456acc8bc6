#pragma once

// corvdemo play <file> [--mp4 out.mp4] [--screenshot shot.png]: the file's video and sound fed
// to libCorvanePlaysdk.so alone, shown in an X11 window at the file's pace. Returns the exit code.
int CorvDemoPlay(int argc, char* argv[]);
