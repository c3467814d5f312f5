/* Preloaded into a program (LD_PRELOAD): counts its display updates (SDL_UpdateRect,
 * SDL_UpdateRects, SDL_Flip) and the pixels they name, and writes the counts to the
 * file named by COUNT_PRESENTS_FILE on the signal SIGRTMIN + 1 and at exit:
 * "<updates> <pixels>". (The game keeps SIGUSR1 and SIGUSR2 for itself.) */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static volatile unsigned long updates, pixels;

static void Write(void) {
    const char* path = getenv("COUNT_PRESENTS_FILE");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    fprintf(f, "%lu %lu\n", updates, pixels);
    fclose(f);
}
static void OnSignal(int s) {
    (void)s;
    Write();
}
__attribute__((constructor)) static void Start(void) {
    signal(SIGRTMIN + 1, OnSignal);
    atexit(Write);
}

void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    static void (*real)(SDL_Surface*, int, SDL_Rect*);
    if (!real) real = (void (*)(SDL_Surface*, int, SDL_Rect*))dlsym(RTLD_NEXT, "SDL_UpdateRects");
    updates++;
    for (int i = 0; i < count; ++i) pixels += (unsigned long)rects[i].w * rects[i].h;
    real(screen, count, rects);
}
void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    if (!real) real = (void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    updates++;
    pixels += (w && h) ? (unsigned long)w * h : (unsigned long)screen->w * screen->h;
    real(screen, x, y, w, h);
}
int SDL_Flip(SDL_Surface* screen) {
    static int (*real)(SDL_Surface*);
    if (!real) real = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    updates++;
    pixels += (unsigned long)screen->w * screen->h;
    return real(screen);
}
