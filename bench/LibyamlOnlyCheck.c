/* Reads a YAML file's events with libyaml and exits: what starting a program that links only
   libyaml and reads a small playlist costs, the floor for `dorvale-player --check`. */
#include <yaml.h>

#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    FILE* file = fopen(argv[1], "rb");
    if (!file)
        return 1;
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_file(&parser, file);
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
    fclose(file);
    printf("events: %d\n", events);
    return 0;
}
