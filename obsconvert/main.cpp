#include <iostream>
#include <new>

#include "conversion_settings.h"
#include "front_end.h"

int main(int argc, char** argv) {
    obsconvert::console io{std::cin, std::cout, std::cerr};
    try {
        return obsconvert::obsconvert_main(argc, argv, io);
    } catch (const std::bad_alloc&) {
        std::cerr << "obsconvert: out of memory" << std::endl;
        return obsconvert::exit_conversion_failed;
    }
}
