// The floor for the start-to-first-frame benchmark: the least a program does to show a painted
// window with SDL2. Opens a window of the given size, fills it grey, presents it once and waits
// until it is closed or killed. Its surface goes to the window system in software, as the
// program's windows do (without the hint SDL first tries an OpenGL context to choose).
//
//   minimal_sdl_window <width> <height>
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, std::atoi(argv[1]),
                                          std::atoi(argv[2]), SDL_WINDOW_SHOWN);
    if (window == nullptr) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x80, 0x80, 0x80));
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
