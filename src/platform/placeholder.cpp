namespace tg { void platform_placeholder() {} }
