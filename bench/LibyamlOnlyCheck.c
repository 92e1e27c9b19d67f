/* Reads a YAML file's events with libyaml and exits: what starting a program that links only
   libyaml and reads a playlist costs, the floor for `dorvale-player --check`.
     libyaml_only_check [--whole] file.yaml
   By default libyaml reads the file in its own small chunks. With --whole the program first
   reads the whole file into memory and scans that text, as a reader that takes the whole text
   (ours does) must at least: the same scan, with the text's pages counted in its peak. */
#include <yaml.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* wholeFile(FILE* file, size_t* size)
{
    size_t capacity = 1 << 16;
    unsigned char* text = malloc(capacity);
    *size = 0;
    for (;;) {
        if (*size == capacity) {
            capacity *= 2;
            text = realloc(text, capacity);
        }
        if (!text)
            return NULL;
        const size_t n = fread(text + *size, 1, capacity - *size, file);
        if (n == 0)
            return text;
        *size += n;
    }
}

int main(int argc, char** argv)
{
    const int whole = argc > 2 && strcmp(argv[1], "--whole") == 0;
    if (argc < 2 + whole)
        return 1;
    FILE* file = fopen(argv[1 + whole], "rb");
    if (!file)
        return 1;
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    unsigned char* text = NULL;
    if (whole) {
        size_t size = 0;
        text = wholeFile(file, &size);
        if (!text)
            return 1;
        yaml_parser_set_input_string(&parser, text, size);
    } else {
        yaml_parser_set_input_file(&parser, file);
    }
    int events = 0;
    for (;;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event))
            break;
        const int done = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        ++events;
        if (done)
            break;
    }
    yaml_parser_delete(&parser);
    free(text);
    fclose(file);
    printf("events: %d\n", events);
    return 0;
}
